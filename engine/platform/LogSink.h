#pragma once
#include <functional>
#include <string>

namespace engine {

// Where a desktop service writes its one-line notes ("store popup: com.example.app"); empty = nowhere.
using LogSink = std::function<void(const std::string&)>;

}  // namespace engine
