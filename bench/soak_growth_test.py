"""The soak's growth table on made-up runs: memory that climbs and falls
with each life of the web processes but grows no more from one to the next
reads as flat, and a small leak under it is found and measured."""

import random
import unittest

from soak_growth import FIGURES, growth_rows, growth_window

KILL_EVERY = 600
SAMPLE_EVERY = 5
MIB = 1024


def run(hours, leak_mib_an_hour=0.0, descriptors_an_hour=0.0, noise_mib=0.0):
    """Samples of a two-hour-like run: the web processes' memory climbs
    from 100 to 400 MiB over each life between two kills, and a heavy page
    adds 250 MiB to one sample in nine; the show's own memory is 70 MiB plus
    `leak_mib_an_hour`; the descriptors are 80 plus `descriptors_an_hour`;
    each life of the web processes is up to `noise_mib` heavier or lighter
    than the others, as the heavy pages fall."""
    samples = []
    draw = random.Random(1)
    lives = [draw.uniform(-noise_mib, noise_mib) for _ in range(int(hours * 3600 / KILL_EVERY) + 1)]
    for step in range(int(hours * 3600 / SAMPLE_EVERY) + 1):
        seconds = step * SAMPLE_EVERY
        life = (seconds % KILL_EVERY) / KILL_EVERY
        web = 100 + 300 * life + (250 if seconds % 9 == 0 else 0) + lives[seconds // KILL_EVERY]
        show = 70 + leak_mib_an_hour * seconds / 3600
        network = 34
        sample = {key: 0 for key, *_ in FIGURES}
        sample.update(seconds=seconds, pss_kib=(web + show + network) * MIB, pss_show_kib=show * MIB,
                      pss_network_kib=network * MIB, pss_web_kib=web * MIB, dirty_kib=(web + show) * MIB,
                      fds=80 + int(descriptors_an_hour * seconds / 3600), threads=30, processes=3)
        samples.append(sample)
    return samples


def rows_by_figure(samples, warm_up=600):
    rows = growth_rows(samples, warm_up, growth_window(KILL_EVERY, samples[-1]["seconds"], warm_up))
    return {row[0].strip(): row for row in rows}


def growth_of(row):
    """The growth an hour of a row, from its windows' means, and its
    standard error."""
    words = row[3].split()
    return float(words[0]), float(words[2].removesuffix("/h"))


class GrowthTest(unittest.TestCase):
    def test_memory_that_each_life_of_the_web_processes_climbs_again_is_flat(self):
        rows = rows_by_figure(run(2))
        self.assertAlmostEqual(growth_of(rows["PSS of the tree"])[0], 0.0, delta=1.0)
        self.assertEqual(rows["PSS of the tree"][-1], "ok")
        self.assertEqual(rows["open descriptors"][-1], "ok")

    def test_a_leak_under_the_swings_is_measured(self):
        # Each case: MiB an hour the show's own memory leaks, and whether
        # that meets the target of 2% of the level an hour.
        for leak, verdict in ((3.0, "ok"), (30.0, "over")):
            with self.subTest(leak=leak):
                rows = rows_by_figure(run(2, leak_mib_an_hour=leak))
                self.assertAlmostEqual(growth_of(rows["the show's own"])[0], leak, delta=0.5)
                self.assertAlmostEqual(growth_of(rows["PSS of the tree"])[0], leak, delta=1.5)
                self.assertEqual(rows["PSS of the tree"][-1], verdict)

    def test_lives_that_weigh_differently_give_the_growth_with_its_error(self):
        # What each life weighs scatters the means about the leak: the
        # error says how far off the growth may be, and the leak is within
        # twice it.
        growth, error = growth_of(rows_by_figure(run(2, leak_mib_an_hour=10, noise_mib=50))["PSS of the tree"])
        self.assertGreater(error, 5)
        self.assertLess(abs(growth - 10), 2 * error)
        self.assertLess(growth_of(rows_by_figure(run(2, leak_mib_an_hour=10))["PSS of the tree"])[1], 1)

    def test_descriptors_that_pile_up_are_over(self):
        rows = rows_by_figure(run(2, descriptors_an_hour=6))
        self.assertAlmostEqual(growth_of(rows["open descriptors"])[0], 6.0, delta=1.0)
        self.assertEqual(rows["open descriptors"][-1], "over")

    def test_a_run_shorter_than_three_periods_after_its_warm_up_has_no_table(self):
        self.assertEqual(growth_rows(run(0.5), 600, KILL_EVERY), [])

    def test_periods(self):
        # Each case: seconds between kills, the run and its warm-up; the
        # seconds each mean spans.
        cases = [
            ((600, 7200, 600), 600),
            # Kills further apart than the longest period.
            ((3600, 7200, 600), 600),
            # A short run: a quarter of what follows its warm-up.
            ((600, 900, 300), 150),
            ((240, 900, 300), 150),
            ((600, 300, 100), 60),
        ]
        for arguments, seconds in cases:
            with self.subTest(arguments):
                self.assertEqual(growth_window(*arguments), seconds)


if __name__ == "__main__":
    unittest.main()
