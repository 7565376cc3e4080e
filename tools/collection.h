// A fortune collection as it lies on disk: the files that the command line names, and with
// --recursive those of the folders it names, each read once, without strfile's indexes, each
// decoded from rot13 when its index says that it is stored so.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quotefile {

/// A file of fortunes to read.
struct CollectionFile {
    std::string name; ///< as given, or as found in a folder given; "-" for standard input
    std::optional<bool> rotated; ///< whether it is stored in rot13, as its strfile index
                                 ///< (NAME.dat) says; nothing without one
};

/// What was left out of the names given, for the summary.
struct Skipped {
    std::vector<std::string> folders; ///< folders given without --recursive
    int indexes = 0;                  ///< strfile indexes, found in folders or given
    int twice = 0;                    ///< files reached again: by a link, or named twice
};

/// The files to read for the names given, in their order, a folder's files sorted by name
/// when `recursive`; `skipped` says what was left out. A name that cannot be looked at is
/// kept, so that reading it says why.
std::vector<CollectionFile> collectionFiles(const std::vector<std::string>& names, bool recursive,
                                            Skipped& skipped);

} // namespace quotefile
