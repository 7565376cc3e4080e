// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

class TempFolder {
  public:
    TempFolder()
    {
        // A random name, made only if it did not exist yet: a folder of the test's own.
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("qotd-test-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    /// The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    /// Writes `bytes` exactly as given to the file `name` in the folder.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

    /// What is in the folder: for each entry its name, and the bytes and modification time
    /// of a regular file or the target of a symbolic link, which is never followed.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> snapshot() const
    {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> entries;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::string contents;
            std::filesystem::file_time_type written{};
            if (entry.is_symlink()) {
                contents = std::filesystem::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                contents.assign(std::istreambuf_iterator<char>(in), {});
                written = entry.last_write_time();
            }
            entries[entry.path().filename().string()] = {contents, written};
        }
        return entries;
    }

  private:
    std::filesystem::path path_;
};
