// The demo installation that the build writes (ORVEX_DEMO_DATA), handed to a test as a private
// copy: its own folder, removed when the copy goes, with the engine INI file's catalogues
// folder pointing at the copy.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The build's demo installation folder.
std::string DemoDataFolder();

// The names of the files of a folder, sorted.
std::vector<std::string> FolderFiles(const std::string& folder);

class DemoCopy {
  public:
    DemoCopy();
    ~DemoCopy();
    DemoCopy(const DemoCopy&) = delete;
    DemoCopy& operator=(const DemoCopy&) = delete;

    // False when the build's installation was missing or could not be copied.
    bool Ok() const { return ok_; }
    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& file) const { return folder_ + "/" + file; }
    std::string EngineIni() const;

  private:
    std::string folder_;
    bool ok_ = false;
};

} // namespace testsupport
