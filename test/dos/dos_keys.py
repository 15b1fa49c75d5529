"""Key words as the host runner's key scripts write them, turned into the
bytes DOS delivers through INT 21h AH=08h: an extended key is 00h and its
scan code, Enter is a carriage return (0Dh)."""

SCAN_CODES = {
    "F1": 0x3B, "F2": 0x3C, "F3": 0x3D, "F4": 0x3E, "F5": 0x3F,
    "F6": 0x40, "F7": 0x41, "F8": 0x42, "F9": 0x43, "F10": 0x44,
    "Home": 0x47, "Up": 0x48, "PgUp": 0x49, "Left": 0x4B, "Right": 0x4D,
    "End": 0x4F, "Down": 0x50, "PgDn": 0x51, "Ins": 0x52, "Del": 0x53,
}
ALT_ROWS = {"QWERTYUIOP": 0x10, "ASDFGHJKL": 0x1E, "ZXCVBNM": 0x2C}
PLAIN = {"Esc": 0x1B, "Enter": 0x0D, "Space": 0x20, "Tab": 0x09, "Backspace": 0x08}


def word_bytes(word):
    """The bytes of one key word (no repeat, no dump item)."""
    if len(word) == 1:
        return [ord(word)]
    if word.lower().startswith("0x") and len(word) == 4:
        return [int(word[2:], 16)]
    if word in PLAIN:
        return [PLAIN[word]]
    if word in SCAN_CODES:
        return [0x00, SCAN_CODES[word]]
    if word.startswith("Ctrl+") and len(word) == 6 and word[5].isalpha():
        return [ord(word[5].upper()) - ord("A") + 1]
    if word.startswith("Alt+") and len(word) == 5:
        letter = word[4].upper()
        for row, first in ALT_ROWS.items():
            if letter in row:
                return [0x00, first + row.index(letter)]
    raise ValueError(f"unknown key word {word!r}")


def split_repeat(word):
    """'Down*3' -> ('Down', 3)."""
    star = word.rfind("*")
    if 0 < star < len(word) - 1 and word[star + 1:].isdigit():
        return word[:star], int(word[star + 1:])
    return word, 1


def key_list(text):
    """Key words with repeats spelled out: 'Down*2 Esc' -> ['Down', 'Down', 'Esc']."""
    keys = []
    for word in text.split():
        base, count = split_repeat(word)
        keys.extend([base] * count)
    return keys


def key_bytes(text):
    return [b for word in key_list(text) for b in word_bytes(word)]
