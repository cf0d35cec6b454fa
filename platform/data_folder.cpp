/*
 * Picks the folder that holds the game's data from candidate folders, makes it the working folder,
 * and keeps the launch folder so relative user paths still open. EnterDataFolder stores both
 * folders in one static FolderMove, which FromLaunchFolder reads; before the first EnterDataFolder
 * both are empty and names pass through unchanged.
 */
#include "platform/data_folder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> DataFolderCandidates(const std::string& workingFolder,
                                              const std::string& programFolder) {
    std::vector<std::string> candidates;
    if (!workingFolder.empty()) {
        candidates.push_back(workingFolder);
    }
    if (!programFolder.empty()) {
        candidates.push_back(programFolder);
        // For a program in /usr/bin this gives /usr/share/gearhaven.
        const fs::path installed = fs::path(programFolder).parent_path() / "share" / "gearhaven";
        candidates.push_back(installed.string());
    }
    return candidates;
}

std::string FindDataFolder(const std::string& fileName,
                           const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        // An error counts as not found, and the search goes on to the next candidate.
        std::error_code error;
        if (fs::is_regular_file(fs::path(candidate) / fileName, error)) {
            return candidate;
        }
    }
    return std::string();
}

std::string ProgramFolder() {
    // Linux names the running executable here, whatever the working folder
    // and however the program was started.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return std::string();
    }
    return program.parent_path().string();
}

namespace {

// The folders of the last EnterDataFolder; empty before it.
struct FolderMove {
    fs::path launch;
    fs::path data;
};

FolderMove& LastMove() {
    static FolderMove move;
    return move;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

}  // namespace

void EnterDataFolder(const std::string& folder) {
    const fs::path launch = fs::current_path();
    fs::current_path(folder);
    // The data folder is taken after the move, so it is absolute even when `folder` was relative.
    LastMove() = FolderMove{launch, fs::current_path()};
}

std::string FromLaunchFolder(const std::string& name) {
    const FolderMove& move = LastMove();
    std::error_code error;
    const fs::path working = fs::current_path(error);
    // SameFolder is false on any error, so a data folder that has gone returns `name` unchanged.
    if (move.data.empty() || fs::path(name).is_absolute() || !SameFolder(working, move.data) ||
        SameFolder(working, move.launch)) {
        return name;
    }
    return (move.launch / name).string();
}
