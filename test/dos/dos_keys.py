"""Key words as the host runner's key scripts write them, turned into the
bytes DOS delivers through INT 21h AH=08h: an extended key is 00h and its
scan code, Enter is a carriage return (0Dh). The names, their aliases and
their bytes are read from the machine's own key table,
sim/keyboard/key_table.def."""

import pathlib
import re

TABLE = pathlib.Path(__file__).resolve().parents[2] / "sim" / "keyboard" / "key_table.def"


def _read_table():
    text = TABLE.read_text(encoding="utf-8")
    named, aliases, rows = {}, {}, {}
    number = r"(-?0x[0-9A-Fa-f]+|-1)"
    for kind, fields in re.findall(r"^(KEY|SCRIPT_KEY|LETTER_ROW)\((.*)\)$", text, re.M):
        parts = [part.strip() for part in fields.split(",")]
        if kind == "LETTER_ROW":
            rows[parts[0].strip('"').upper()] = int(parts[1], 16)
            continue
        name, alias = parts[0].strip('"'), parts[1].strip('"')
        first, second = (int(p, 0) for p in parts[-2:] if re.fullmatch(number, p))
        named[name] = [first] if second < 0 else [first, second]
        if alias:
            aliases[alias] = name
    return named, aliases, rows


NAMED, ALIASES, ALT_ROWS = _read_table()


def word_bytes(word):
    """The bytes of one key word (no repeat, no dump item)."""
    if len(word) == 1:
        return [ord(word)]
    if word.lower().startswith("0x") and len(word) == 4:
        return [int(word[2:], 16)]
    for name in list(NAMED) + list(ALIASES):
        if word.lower() == name.lower():
            return NAMED[ALIASES.get(name, name)]
    kind, _, letter = word.partition("+")
    if len(letter) == 1 and letter.isalpha() and letter.isascii():
        letter = letter.upper()
        if kind.lower() == "ctrl":
            return [ord(letter) - ord("A") + 1]
        if kind.lower() == "alt":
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
