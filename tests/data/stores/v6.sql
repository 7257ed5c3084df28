PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE accounts (id TEXT PRIMARY KEY, created_ms INTEGER NOT NULL);
INSERT INTO accounts VALUES('F1X7A2B3C4D5E6F7',1767225600000);
CREATE TABLE account_logins (kind TEXT NOT NULL, login_id TEXT NOT NULL,
                                    account_id TEXT NOT NULL REFERENCES accounts(id),
                                    PRIMARY KEY (kind, login_id));
INSERT INTO account_logins VALUES('custom','fixture-player','F1X7A2B3C4D5E6F7');
INSERT INTO account_logins VALUES('device','fixture-device','F1X7A2B3C4D5E6F7');
CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO title_data VALUES('privacyPolicy','Privacy policy. This game keeps your account, your progress and the events of your play on the game''s server so that you can play on. It shares none of it with anyone else. Ask for your data to be deleted at any time from the settings.');
INSERT INTO title_data VALUES('privacyVersion','1');
INSERT INTO title_data VALUES('termsPolicy','Terms of use. Play fair: no cheating, no abuse of other players in the chat. Accounts that break these terms may be banned.');
INSERT INTO title_data VALUES('termsVersion','1');
CREATE TABLE user_data (account_id TEXT NOT NULL REFERENCES accounts(id), key TEXT NOT NULL,
                               value TEXT NOT NULL, PRIMARY KEY (account_id, key));
INSERT INTO user_data VALUES('F1X7A2B3C4D5E6F7','ExtraSaveData','{"mostRecentActiveTime":1767225600000}');
CREATE TABLE player_events (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL,
                                   name TEXT NOT NULL, body TEXT NOT NULL, time_ms INTEGER NOT NULL);
INSERT INTO player_events VALUES(1,'F1X7A2B3C4D5E6F7','Rating_Game','{}',1767225600000);
CREATE TABLE zone_progress (account_id TEXT NOT NULL REFERENCES accounts(id), zone_id INTEGER NOT NULL,
                                   area_id INTEGER NOT NULL, stage_id INTEGER NOT NULL,
                                   PRIMARY KEY (account_id, zone_id));
CREATE TABLE email_credentials (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                      email TEXT NOT NULL UNIQUE, username TEXT NOT NULL UNIQUE,
                                      salt TEXT NOT NULL, password_hash TEXT NOT NULL);
CREATE TABLE bans (account_id TEXT PRIMARY KEY REFERENCES accounts(id), reason TEXT NOT NULL,
                          end_time TEXT NOT NULL);
CREATE TABLE recovery_mails (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL,
                                    account_id TEXT NOT NULL, time_ms INTEGER NOT NULL);
CREATE TABLE players (account_id TEXT PRIMARY KEY REFERENCES accounts(id), gold REAL NOT NULL,
                            max_equipped INTEGER NOT NULL);
INSERT INTO players VALUES('F1X7A2B3C4D5E6F7',122901.0,3);
CREATE TABLE player_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                 account_id TEXT NOT NULL REFERENCES accounts(id),
                                 record TEXT NOT NULL, worn_slot INTEGER NOT NULL DEFAULT -1);
INSERT INTO player_items VALUES(1,'F1X7A2B3C4D5E6F7','{"et":1,"goldCost":10.0,"colour":"255-255-255-255","tier":1,"basedOnEnemyGold":0.0,"quality":"BASIC","royalAugmentLevel":0,"flatExp":0.0,"flatGold":0.0}',0);
INSERT INTO player_items VALUES(2,'F1X7A2B3C4D5E6F7','{"et":12,"goldCost":40.0,"colour":"200-200-200-255","tier":1,"basedOnEnemyGold":40.0,"quality":"basic","royalAugmentLevel":0,"flatExp":0.4,"flatGold":0.8}',1);
CREATE TABLE player_progress (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                    current_zone INTEGER NOT NULL, current_area INTEGER NOT NULL,
                                    current_stage INTEGER NOT NULL, story_state INTEGER NOT NULL,
                                    last_reward_day INTEGER NOT NULL, last_active_ms INTEGER NOT NULL,
                                    boss_kills INTEGER NOT NULL, kills_on_stage INTEGER NOT NULL,
                                    kills_since_drop INTEGER NOT NULL, next_drop TEXT,
                                    days_active INTEGER NOT NULL, wisdom REAL NOT NULL);
INSERT INTO player_progress VALUES('F1X7A2B3C4D5E6F7',1,0,0,0,20815,1798418338697,0,3,0,'{"et":11,"goldCost":20.0,"colour":"255-255-255-255","tier":1,"basedOnEnemyGold":5.0,"quality":"BASIC","royalAugmentLevel":0,"flatExp":0.0,"flatGold":0.0}',1,0.0);
CREATE TABLE player_growth (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                    highest_power REAL NOT NULL, record TEXT NOT NULL, hidden TEXT NOT NULL);
INSERT INTO player_growth VALUES('F1X7A2B3C4D5E6F7',1.0,'{"level":1,"exp":20.0,"expRequired":100.0,"basePowerLevel":1.0,"highestBasePower":1.0,"levelMeta":{"level":1,"expRequired":100.0,"basePower":1.0},"revivance":{"meta":{"level":1,"expRequired":100.0,"basePower":1.0},"bonus":0,"used":0,"last":0.0},"powerUpLimit":0,"trainingMode":1,"currentTrainingCompleted":false,"startedTrainingAtLevel":1,"highestTrainingModeStarted":1,"senseiState":1,"flags":[],"skills":["STANDARD_COMBO"],"consumables":[{"type":"BEAN","goldCost":20.0,"quantity":1}],"staminaPillsEndTime":0.0,"xpUpEndTime":0.0,"neuroPillsEndTime":0.0,"soulOrbEndTime":0.0,"expBooksBought":0,"wisBooksBought":0,"wisdom":0.0,"collections":{"level":0,"exp":0.0,"expBonus":0.0,"goldBonus":0.0,"purchased":0,"collectibles":{"121":[1,0,0,0,0]}}}','{"lastExpSyncMs":1798418338709,"storyState":0,"autoTapperEndMs":0,"shop":{"stockNumber":1,"restockAtMs":1798418938711,"items":[{"id":1000,"et":12,"goldCost":40.0,"colour":"200-200-200-255","tier":1,"basedOnEnemyGold":40.0,"quality":"basic","royalAugmentLevel":0,"flatExp":0.4,"flatGold":0.8},{"id":1001,"et":23,"goldCost":40.0,"colour":"200-200-200-255","tier":1,"basedOnEnemyGold":40.0,"quality":"basic","royalAugmentLevel":0,"flatExp":0.4,"flatGold":0.8},{"id":1002,"et":31,"goldCost":40.0,"colour":"200-200-200-255","tier":1,"basedOnEnemyGold":40.0,"quality":"basic","royalAugmentLevel":0,"flatExp":0.4,"flatGold":0.8}],"soldIds":[1000],"counts":[1,0,0,0,0,0],"collectible":{"id":101,"index":0,"goldCost":300.0},"collectibleSold":false,"booksSold":{"exp":false,"wis":false}},"secretsFound":["121-0"]}');
CREATE TABLE player_meta (account_id TEXT PRIMARY KEY REFERENCES accounts(id), state TEXT NOT NULL);
INSERT INTO player_meta VALUES('F1X7A2B3C4D5E6F7','{"morvaneTokens":50,"tokenDropsRemaining":10,"nextDropAllowedMs":0,"adRewardsRemaining":5,"nextAdRewardMs":0,"countsDay":20815,"nuggets":42.0,"wisdom":0.0,"relicSlotsBought":0,"scrolls":[{"type":200,"level":3}],"offer":[],"achievements":[60],"availablePoints":1,"expPoints":0,"goldPoints":4,"unrealisedWisdomPoints":0,"realisedWisdomPoints":0,"flags":[100],"bestiaryLevel":2,"bestiaryEntries":{"101":1,"104":4},"name":"Fixture","hairName":"","skinColour":"255-224-189-255","hairColour":"10-20-30-255","underwearType":1,"warningsChecked":0,"devMessageAccepted":false,"deletionTokenHash":"","deletionTokenExpiresMs":0}');
CREATE TABLE display_names (name_key TEXT PRIMARY KEY, account_id TEXT NOT NULL UNIQUE REFERENCES accounts(id));
CREATE TABLE mt_purchases (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL REFERENCES accounts(id),
                                  item_id TEXT NOT NULL, catalog TEXT NOT NULL, price INTEGER NOT NULL,
                                  tags TEXT NOT NULL, time_ms INTEGER NOT NULL);
CREATE TABLE title_news (id TEXT PRIMARY KEY, time_ms INTEGER NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL);
INSERT INTO title_news VALUES('welcome',1700000000000,'Welcome to the dojo','Train hard, fight well, and mind the llamas.');
CREATE TABLE deleted_accounts (account_id TEXT PRIMARY KEY, time_ms INTEGER NOT NULL);
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('player_events',1);
INSERT INTO sqlite_sequence VALUES('player_items',2);
CREATE INDEX player_items_by_account ON player_items (account_id);
COMMIT;
PRAGMA user_version = 6;
