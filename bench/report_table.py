"""The benchmarks' tables: columns as wide as their widest cell, a rule under
the header."""


def print_table(header, rows):
    """Prints `rows`, tuples of texts as long as `header`, under it."""
    widths = [max(len(row[i]) for row in [header] + rows) for i in range(len(header))]
    line = "  ".join("%%-%ds" % width for width in widths)
    print((line % header).rstrip())
    print("-" * (sum(widths) + 2 * (len(widths) - 1)))
    for row in rows:
        print((line % row).rstrip())
