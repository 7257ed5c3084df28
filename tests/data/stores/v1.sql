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
CREATE TABLE user_data (account_id TEXT NOT NULL REFERENCES accounts(id), key TEXT NOT NULL,
                               value TEXT NOT NULL, PRIMARY KEY (account_id, key));
INSERT INTO user_data VALUES('F1X7A2B3C4D5E6F7','ExtraSaveData','{"mostRecentActiveTime":1767225600000}');
CREATE TABLE player_events (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL,
                                   name TEXT NOT NULL, body TEXT NOT NULL, time_ms INTEGER NOT NULL);
INSERT INTO player_events VALUES(1,'F1X7A2B3C4D5E6F7','Rating_Game','{}',1767225600000);
CREATE TABLE zone_progress (account_id TEXT NOT NULL REFERENCES accounts(id), zone_id INTEGER NOT NULL,
                                   area_id INTEGER NOT NULL, stage_id INTEGER NOT NULL,
                                   PRIMARY KEY (account_id, zone_id));
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('player_events',1);
COMMIT;
PRAGMA user_version = 1;
