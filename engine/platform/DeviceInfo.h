#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct DeviceValues {
    std::string identifier;
    std::string platformName = "Android";  // "Android" or "iPhone OS", as the phones report it
    std::string platformVersion = "13";
    std::string model = "Desktop";
    int pixelWidth = 720;
    int pixelHeight = 1280;
    std::string appDisplayName = "Slots";
    std::string appVersion = "1.0";
    std::string architecture;
    std::string graphicsDriver = "software";
    bool isSimulator = false;
    bool prefersReducedMotion = false;  // the system asks apps for less motion (a browser's media query)
};

// What the game may ask about the device. The values are fixed at construction except the three
// the command line may set, the texture memory (reported by the renderer) and the live meters.
// The desktop form is desktopDeviceInfo(); tests build one from DeviceValues of their own.
class DeviceInfo {
  public:
    using MsSinceStart = std::function<double()>;
    using MemoryMeter = std::function<uint64_t()>;

    // Without meters: time since construction (steady clock), script memory reads 0.
    explicit DeviceInfo(DeviceValues values, MsSinceStart msSinceStart = {}, MemoryMeter scriptMemoryKb = {});

    const std::string& identifier() const { return v_.identifier; }
    const std::string& platformName() const { return v_.platformName; }
    const std::string& platformVersion() const { return v_.platformVersion; }
    const std::string& model() const { return v_.model; }
    int pixelWidth() const { return v_.pixelWidth; }
    int pixelHeight() const { return v_.pixelHeight; }
    const std::string& appDisplayName() const { return v_.appDisplayName; }
    const std::string& appVersion() const { return v_.appVersion; }
    const std::string& architecture() const { return v_.architecture; }
    const std::string& graphicsDriver() const { return v_.graphicsDriver; }
    bool isSimulator() const { return v_.isSimulator; }
    bool prefersReducedMotion() const { return v_.prefersReducedMotion; }
    bool isIOS() const { return v_.platformName == "iPhone OS" || v_.platformName == "Mac OS X"; }  // Apple's
    uint64_t textureMemoryUsed() const { return textureBytes_; }                                    // bytes
    uint64_t scriptMemoryUsed() const;  // kilobytes
    double msSinceStart() const;

    void setIdentifier(std::string id) { v_.identifier = std::move(id); }
    bool setPlatform(std::string_view option);  // "android" or "ios"; false (unchanged) otherwise
    void setSimulator(bool simulator) { v_.isSimulator = simulator; }
    void setPrefersReducedMotion(bool less) { v_.prefersReducedMotion = less; }
    void setTextureMemoryUsed(uint64_t bytes) { textureBytes_ = bytes; }
    void setGraphicsDriver(std::string version) { v_.graphicsDriver = std::move(version); }

  private:
    DeviceValues v_;
    MsSinceStart msSinceStart_;
    MemoryMeter scriptMemoryKb_;
    uint64_t textureBytes_ = 0;
};

// The desktop form: a stable identifier derived (one-way) from this machine's id, the processor
// architecture from the kernel, the process's resident memory as the script-memory meter.
DeviceInfo desktopDeviceInfo(std::string appDisplayName, std::string appVersion,
                             DeviceInfo::MsSinceStart msSinceStart = {});

}  // namespace engine
