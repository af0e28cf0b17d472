#pragma once
// Where the game keeps the player's files (save store, analytics log).
#include <filesystem>

namespace pb {

// $XDG_DATA_HOME/puzzlebox when that is an absolute path, else $HOME/.local/share/puzzlebox.
// Created if missing. When neither can be created, a "puzzlebox" folder in the system's temp
// folder, so the game still runs (its files then may not outlive a reboot). When it had to create
// folders for it, `made` (if given) is set to the outermost one it created.
std::filesystem::path UserDataDir(std::filesystem::path* made = nullptr);

}  // namespace pb
