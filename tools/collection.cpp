// A fortune collection as it lies on disk: folders read through, strfile's indexes told from
// fortune files and read for their rotation, and every file taken once.
#include "collection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace quotefile {

namespace {

namespace fs = std::filesystem;

// strfile's header: five big-endian 32-bit words (version, count, longest, shortest, flags),
// then the delimiter's byte and three bytes of padding.
constexpr std::size_t HEADER_SIZE = 24;
constexpr std::size_t FLAGS_AT = 16;
constexpr unsigned char ROTATED = 0x4; // STR_ROTATED, in the flags' lowest byte
constexpr unsigned char ALL_FLAGS = 0x7;

// The header of `name`, or an empty string when it is not a strfile index: strfile writes its
// version, 1 or 2, first, and no flags but the three it knows.
std::string indexHeader(const fs::path& name)
{
    std::error_code error;
    if (!fs::is_regular_file(name, error)) {
        return ""; // a pipe would wait here for its writer
    }
    std::ifstream in(name, std::ios::binary);
    std::string header(HEADER_SIZE, '\0');
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) {
        return "";
    }
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(header[at]); };
    const bool version =
        byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && (byte(3) == 1 || byte(3) == 2);
    const bool flags = byte(FLAGS_AT) == 0 && byte(FLAGS_AT + 1) == 0 && byte(FLAGS_AT + 2) == 0 &&
                       (byte(FLAGS_AT + 3) & ~ALL_FLAGS) == 0;
    const bool padding = byte(21) == 0 && byte(22) == 0 && byte(23) == 0;
    return version && flags && padding ? header : "";
}

// Whether the index beside `file` says that it is stored in rot13; nothing without one.
std::optional<bool> rotationOf(const fs::path& file)
{
    fs::path index = file;
    index += ".dat";
    const std::string header = indexHeader(index);
    if (header.empty()) {
        return std::nullopt;
    }
    return (static_cast<unsigned char>(header[FLAGS_AT + 3]) & ROTATED) != 0;
}

// The regular files under `folder`, and those that links in it name, sorted by path.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<CollectionFile> collectionFiles(const std::vector<std::string>& names, bool recursive,
                                            Skipped& skipped)
{
    std::vector<CollectionFile> files;
    std::set<fs::path> seen; // each file by the path it is at, links followed
    const auto take = [&](const fs::path& path, const std::string& name) {
        std::error_code error;
        const fs::path real = fs::canonical(path, error);
        if (!error && !seen.insert(real).second) {
            skipped.twice++;
        } else if (!error && !indexHeader(path).empty()) {
            skipped.indexes++;
        } else {
            files.push_back({name, error ? std::nullopt : rotationOf(path)});
        }
    };
    for (const std::string& name : names) {
        std::error_code error;
        if (name == "-") {
            files.push_back({name, std::nullopt});
        } else if (!fs::is_directory(fs::u8path(name), error)) {
            take(fs::u8path(name), name);
        } else if (!recursive) {
            skipped.folders.push_back(name);
        } else {
            for (const fs::path& file : filesIn(fs::u8path(name))) {
                take(file, file.u8string());
            }
        }
    }
    return files;
}

} // namespace quotefile
