"""How much the figures of a long run grow an hour, and whether that meets
the targets: bench/soak's growth table, from its samples."""

PSS_GROWTH_TARGET = 2.0  # per cent an hour
FLAT_TARGET = 1.0  # per cent of the level an hour, and at least one
LONGEST_WINDOW = 600  # seconds: the growth is fitted to the mean of each window between kills, at most this long
SHORTEST_WINDOW = 60  # seconds: and at least this long

FIGURES = [  # key, label, unit, scale, target (None, "pss" or "flat")
    ("pss_kib", "PSS of the tree", "MiB", 1 / 1024, "pss"),
    ("pss_show_kib", "  the show's own", "MiB", 1 / 1024, None),
    ("pss_network_kib", "  network process", "MiB", 1 / 1024, None),
    ("pss_web_kib", "  web processes", "MiB", 1 / 1024, None),
    ("dirty_kib", "private dirty memory", "MiB", 1 / 1024, None),
    ("fds", "open descriptors", "", 1, "flat"),
    ("threads", "threads", "", 1, "flat"),
    ("processes", "processes", "", 1, None),
    ("x_resources", "X resources", "", 1, None),
    ("x_pixmap_kib", "X pixmap memory", "MiB", 1 / 1024, None),
]


def linear_fit(points):
    """(slope, intercept) of the least-squares line through (x, y) points."""
    count = len(points)
    mean_x = sum(x for x, _ in points) / count
    mean_y = sum(y for _, y in points) / count
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in points) / spread if spread else 0.0
    return slope, mean_y - slope * mean_x


def slope_error(points, slope, intercept):
    """The standard error of `slope`, fitted to `points`: how far the
    points' scatter about the line lets the slope be off; 0 with no scatter
    to tell from."""
    count = len(points)
    mean_x = sum(x for x, _ in points) / count
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    if count < 3 or not spread:
        return 0.0
    residuals = sum((y - intercept - slope * x) ** 2 for x, y in points)
    return (residuals / (count - 2) / spread) ** 0.5


def verdict(good):
    return "ok" if good else "over"


def growth_window(kill_every, run, warm_up):
    """Seconds each mean the growth is fitted to spans: the time between
    two kills, at most LONGEST_WINDOW; a short run is cut in four after its
    warm-up whatever the kills, three whole periods and what is left."""
    return min(kill_every, LONGEST_WINDOW, max(SHORTEST_WINDOW, (run - warm_up) / 4))


def window_means(samples, key, scale, start, window):
    """(hours, value) of the mean of `key` over each whole `window` of
    seconds from `start` on. With the web processes killed every window, each
    mean spans one life of them: the heavy pages' jumps and the climb of a
    fresh process's caches weigh the same in every one, and what grows from
    one to the next is what the kills do not clear."""
    windows = {}
    for sample in samples:
        windows.setdefault(int((sample["seconds"] - start) // window), []).append(sample[key] * scale)
    last = int((samples[-1]["seconds"] - start) // window)
    return [(start / 3600 + (number + 0.5) * window / 3600, sum(values) / len(values))
            for number, values in sorted(windows.items()) if number < last]


def growth_text(slope, percent, unit, error=None, level=None):
    """The growth an hour, in the figure's unit and in per cent of its
    level; with `error` (the slope's standard error), give or take that."""
    number = "%+.2f" if unit else "%+.1f"
    in_unit = number % slope
    in_percent = "%+.2f" % percent
    if error is not None:
        in_unit += (" ± %.2f" if unit else " ± %.1f") % error
        in_percent += " ± %.2f" % (error / level * 100 if level else 0.0)
    return "%s%s/h (%s%%/h)" % (in_unit, " " + unit if unit else "", in_percent)


def growth_rows(samples, warm_up, window):
    """(figure, level after the warm-up, level at the end, growth of the
    windows' means, growth of all samples, target, verdict) rows; none when
    fewer than three whole windows were sampled after the warm-up."""
    rows = []
    kept = [sample for sample in samples if sample["seconds"] >= warm_up]
    if len(window_means(kept, "seconds", 1, warm_up, window)) < 3:
        return rows
    start, end = warm_up / 3600, kept[-1]["seconds"] / 3600
    for key, label, unit, scale, target in FIGURES:
        means = window_means(kept, key, scale, warm_up, window)
        slope, intercept = linear_fit(means)
        level = intercept + slope * start
        percent = slope / level * 100 if level else 0.0
        all_slope, all_intercept = linear_fit([(sample["seconds"] / 3600, sample[key] * scale) for sample in kept])
        all_level = all_intercept + all_slope * start
        form = "%.1f" if unit else "%.0f"
        if target == "pss":
            aim, good = "< %.0f%%/h" % PSS_GROWTH_TARGET, percent < PSS_GROWTH_TARGET
        elif target == "flat":
            allowed = max(1.0, level * FLAT_TARGET / 100)
            aim, good = "flat: < %.1f/h" % allowed, slope < allowed
        else:
            aim, good = "", None
        rows.append((label, form % level, form % (intercept + slope * end), growth_text(slope, percent, unit, slope_error(means, slope, intercept), level),
                     growth_text(all_slope, all_slope / all_level * 100 if all_level else 0.0, unit), aim,
                     "" if good is None else verdict(good)))
    return rows
