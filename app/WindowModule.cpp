// The program's window host: the module beside the program (libdojo-window.so, built from
// engine/window/), loaded the first time a window is asked for. A headless run so never maps SDL
// and the sixty-odd libraries it brings, about a quarter of what such a run keeps in memory.
#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/WindowHost.h"

namespace engine {
namespace {

using OpenFunction = WindowHost* (*)(Scene&, const WindowHost::Options&, std::string&);
using MessageBoxFunction = bool (*)(const std::string&, const std::string&, std::string&);

struct Module {
    OpenFunction open = nullptr;
    MessageBoxFunction showMessageBox = nullptr;
    std::string error;
};

const Module& LoadModule() {
    static Module module;
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::string path = (program.parent_path() / "libdojo-window.so").string();
        // Kept loaded for the rest of the run: the host's code runs until the program ends.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            module.error = "cannot load the window host " + path + ": " + (why ? why : "unknown error");
            return;
        }
        module.open = reinterpret_cast<OpenFunction>(::dlsym(handle, "DojoOpenWindowHost"));
        module.showMessageBox = reinterpret_cast<MessageBoxFunction>(::dlsym(handle, "DojoShowMessageBox"));
        if (!module.open || !module.showMessageBox) {
            module.open = nullptr;
            module.showMessageBox = nullptr;
            module.error = "the window host " + path + " is not this program's";
        }
    });
    return module;
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(Scene& scene, const Options& options, std::string& error) {
    const Module& module = LoadModule();
    if (!module.open) {
        error = module.error;
        return nullptr;
    }
    return std::unique_ptr<WindowHost>(module.open(scene, options, error));
}

bool WindowHost::ShowMessageBox(const std::string& title, const std::string& text, std::string& error) {
    const Module& module = LoadModule();
    if (!module.showMessageBox) {
        error = module.error;
        return false;
    }
    return module.showMessageBox(title, text, error);
}

}  // namespace engine
