#!/usr/bin/env python3
"""Writes golden-savegame.kzr: one save record in the MS-NRBF binary format, byte by byte from the
public format description, independently of the game's own writer. The values follow a rule the
save-file tests repeat (see GoldenValue in tests/server/SaveFileFormatTest.cpp).

Run from this folder: python3 make_golden_save.py
"""
import struct

# The record's members in file order: name and type (b bool, i Int32, f Single, l Int64, s String).
FIELDS = [
    ("metBoss", "b"),
    ("senseiStoryHeard", "i"),
    ("hallSenseiGossipIndex", "i"),
    ("hallSenseiTipIndex", "i"),
    ("shopKeeperConversationIndex", "i"),
    ("minutesPlayed", "i"),
    ("hasRatedGame", "b"),
    ("developerGeneralIndex", "i"),
    ("developerCatIndex", "i"),
    ("gymSenseiGreetingIndex", "i"),
    ("gymSenseiGenericSuccessIndex", "i"),
    ("gymSenseiSpecificSuccessIndex", "i"),
    ("gymSenseiGenericMasteryIndex", "i"),
    ("gymSenseiGenericFailureIndex", "i"),
    ("gymSenseiSpecificFailureIndex", "i"),
    ("privacyPolicyAgreed", "i"),
    ("termsAgreed", "i"),
    ("masterVolume", "f"),
    ("sfxVolume", "f"),
    ("musicVolume", "f"),
    ("lastReadNewsId", "s"),
    ("mostRecentActiveTime", "l"),
    ("equipmentSetOne", "s"),
    ("equipmentSetTwo", "s"),
    ("guid", "s"),
    ("emailAddress", "s"),
    ("password", "s"),
    ("guidVerified", "b"),
    ("dreamIntroCheckpoint", "i"),
    ("dreamIntroSpheres", "i"),
    ("dreamIntroLucidtyUpgradesPurchased", "i"),
    ("vurozodEnquiries", "i"),
    ("kiaiBlockBreaks", "i"),
    ("blockBreaks", "i"),
    ("timeSpentPuffing", "f"),
    ("staminaPillUses", "i"),
    ("waveFistUses", "i"),
    ("gutBlenderUses", "i"),
    ("thousandFangUses", "i"),
    ("shadowKickUses", "i"),
    ("hasListenedToShopkeeper", "b"),
    ("checkedEmporium", "i"),
    ("chatMsgsSent", "i"),
    ("playersSneakPeaked", "i"),
    ("sortedInventory", "i"),
    ("gameplayMinutesAtLastMeditation", "i"),
    ("apRespecs", "i"),
    ("enemyKills", "i"),
    ("itemsLooted", "i"),
    ("itemsSold", "i"),
    ("killsMapString", "s"),
    ("secondsUntilVurozodMoodChange", "f"),
    ("vurozodMood", "i"),
    ("lastCheckedVurozodMood", "i"),
    ("wfmLastTrainingSpeechKey", "s"),
    ("wfmLastStorySpeechKey", "s"),
    ("kiPercent", "f"),
    ("systemTimeLastMeditation", "l"),
    ("rulesAgreed", "i"),
    ("mutedPlayers", "s"),
    ("dpadAdjustmentX", "f"),
    ("dpadAdjustmentY", "f"),
    ("abxAdjustmentX", "f"),
    ("abxAdjustmentY", "f"),
]

PRIMITIVE = {"b": 1, "i": 8, "l": 9, "f": 11}


def length_prefixed(text):
    data = text.encode("utf-8")
    n = len(data)
    prefix = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            prefix.append(byte | 0x80)
        else:
            prefix.append(byte)
            break
    return bytes(prefix) + data


def golden_value(index, kind):
    """index counts from 1, as the table of fields does."""
    if kind == "b":
        return index % 2 == 1
    if kind == "i":
        return index * 7919 * (-1 if index % 3 == 0 else 1)
    if kind == "f":
        return (index + 0.5) * (-1 if index % 4 == 0 else 1)
    if kind == "l":
        return (1 << 40) + index * 1000003
    if index % 5 == 0:
        return None
    if index == 21:
        return ""
    if index == 23:
        return "\u00dcn\u00efc\u00f8d\u00e9 \u2713 \U0001F94B"
    if index == 51:
        return "k" * 200  # a two-byte length prefix
    return "s%d" % index


def main():
    out = bytearray()
    out += struct.pack("<Biiii", 0, 1, -1, 1, 0)                     # header: root object 1, version 1.0
    out += struct.pack("<Bi", 12, 2) + length_prefixed("Dojo")        # library 2
    out += struct.pack("<Bi", 5, 1) + length_prefixed("SaveFile+Data")  # class with members and types
    out += struct.pack("<i", len(FIELDS))
    for name, _ in FIELDS:
        out += length_prefixed(name)
    for _, kind in FIELDS:
        out.append(1 if kind == "s" else 0)                          # String or Primitive
    for _, kind in FIELDS:
        if kind != "s":
            out.append(PRIMITIVE[kind])
    out += struct.pack("<i", 2)                                       # the class's library
    next_id = 3
    for index, (name, kind) in enumerate(FIELDS, start=1):
        value = golden_value(index, kind)
        if kind == "b":
            out.append(1 if value else 0)
        elif kind == "i":
            out += struct.pack("<i", value)
        elif kind == "l":
            out += struct.pack("<q", value)
        elif kind == "f":
            out += struct.pack("<f", value)
        elif value is None:
            out.append(10)                                            # ObjectNull
        else:
            out += struct.pack("<Bi", 6, next_id) + length_prefixed(value)  # BinaryObjectString
            next_id += 1
    out.append(11)                                                    # MessageEnd
    with open("golden-savegame.kzr", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
