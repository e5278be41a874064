#pragma once

// Changes that other programs make on the disk, reported as toolkit events.
//
// A watch is a set of files and folders under a number of the program's choosing. Its changes
// reach the loop as kEventFileChanged events (EventGadget() is the watch's number), one at a
// time, once the files have been quiet for a moment: while one waits in the queue, more changes
// raise no second one, so a burst of writes costs one look. The event says only that something may
// have changed; the program compares what it holds with the disk to know what. A file that is
// replaced by a rename or removed drops out of the system's watch: it is taken back each time a
// change is reported and the path exists again, and watching the folder as well reports the rename
// that brings it back.

#include <string>
#include <vector>

namespace tk {

constexpr int kEventFileChanged = 0x3004;

// Watches paths (file-system names) under number, in place of what that number watched. Paths
// that do not exist yet are watched once they do (after a change reported for the others).
void WatchPaths(int number, const std::vector<std::string>& paths);
void StopWatching(int number);

} // namespace tk
