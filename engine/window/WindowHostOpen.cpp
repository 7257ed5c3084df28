// The window host linked in, as the tests and the benchmarks have it; the program loads the same
// host from its module instead (app/WindowModule.cpp).
#include <memory>
#include <string>

#include "engine/WindowHost.h"

extern "C" engine::WindowHost* DojoOpenWindowHost(engine::Scene& scene, const engine::WindowHost::Options& options,
                                                  std::string& error);
extern "C" bool DojoShowMessageBox(const std::string& title, const std::string& text, std::string& error);

namespace engine {

std::unique_ptr<WindowHost> WindowHost::Open(Scene& scene, const Options& options, std::string& error) {
    return std::unique_ptr<WindowHost>(DojoOpenWindowHost(scene, options, error));
}

bool WindowHost::ShowMessageBox(const std::string& title, const std::string& text, std::string& error) {
    return DojoShowMessageBox(title, text, error);
}

}  // namespace engine
