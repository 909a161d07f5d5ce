// Points the current user's registry of every test program at a scratch folder of its own before
// any test runs, so that no test of any subsystem reads or changes the settings of the person who
// runs the tests. The folder goes when the program ends normally.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class RegistrySandbox {
public:
    RegistrySandbox() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "qx-registry-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            ::setenv("QX_REGISTRY_FOLDER", folder_.c_str(), 1);
        } else {
            // Never fall back to the real settings: a folder that cannot be made refuses writes.
            ::setenv("QX_REGISTRY_FOLDER", "/dev/null/qx-registry", 1);
        }
    }
    ~RegistrySandbox() {
        if (folder_.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

private:
    std::string folder_;
};

const RegistrySandbox sandbox;

}  // namespace
