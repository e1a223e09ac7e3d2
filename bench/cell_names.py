"""Cell and range names in A1 style for the scripts that write test packages."""


def column_letters(col):
    """The letters of the 0-based column col: 0 is A, 26 is AA."""
    s = ""
    col += 1
    while col:
        col, r = divmod(col - 1, 26)
        s = chr(65 + r) + s
    return s


def cell_range(row1, col1, row2, col2):
    """The A1 name of a range of 0-based rows and columns."""
    return f"{column_letters(col1)}{row1 + 1}:{column_letters(col2)}{row2 + 1}"
