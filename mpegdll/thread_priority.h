// Windows thread priority levels, as the module's caller names them, on a
// Linux thread's nice value.
#pragma once

namespace websaver::mpegdll {

// The nice value `level` asks for, relative to the thread's starting one:
// idle (-15 and below) +19, lowest (-2) +10, below normal (-1) +5, normal 0,
// above normal (1) -5, highest (2) -10, time critical (15 and above) -20.
int NiceOffsetForLevel(int level);

// Gives the calling thread `base_nice` + NiceOffsetForLevel(level), kept
// within -20 and 19. When a lower nice value than the thread has is not
// allowed, it goes as low as RLIMIT_NICE lets it, or stays. Never fails.
void SetCallingThreadPriority(int level, int base_nice);

// The calling thread's nice value.
int CallingThreadNice();

}  // namespace websaver::mpegdll
