"""The one error of the translator: the code cannot be mapped safely."""


class TranslationError(Exception):
    pass
