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
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('player_events',1);
COMMIT;
PRAGMA user_version = 2;
