#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/platform/AdScreen.h"
#include "engine/platform/Alerts.h"
#include "engine/platform/Toasts.h"
#include "engine/platform/WebView.h"

namespace engine {

// Draws what the phone's system would draw over the game: the visible toasts, the pending native
// alert with its buttons (a tap on a button answers it) and, while the web view is open, the desktop's
// stand-in for it: a panel naming the page, with a close button; and the desktop's test adverts: a
// labelled banner along the bottom edge and full-screen adverts with a close button (videos count
// down first). Kept in the runtime's system layer and brought up to date once per frame. Where the
// output has a band below the canvas, the band layer holds the banner and takes every touch there.
class SystemUi {
  public:
    SystemUi(Group& layer, Group& band, Toasts& toasts, Alerts& alerts, WebView& webView, AdScreen& ads)
        : layer_(layer), band_(band), toasts_(toasts), alerts_(alerts), webView_(webView), ads_(ads) {}
    void sync(double nowMs);
    // The output's band below the canvas, in canvas units (0: none); the next sync follows it.
    void setBand(double canvasUnits) { bandHeight_ = canvasUnits; }

  private:
    void buildAlert(const Alert& a);
    void buildWebPanel();
    void syncAdverts(double nowMs);
    void syncBand();
    void buildBanner(const std::string& label);
    void buildFullScreenAd(const AdScreen::FullScreen& ad);
    Group& layer_;
    Group& band_;
    Toasts& toasts_;
    Alerts& alerts_;
    WebView& webView_;
    AdScreen& ads_;
    Ref<Group> bannerGroup_;
    std::string bannerLabel_;
    double bandHeight_ = 0;  // as the output has it now
    double bandBuilt_ = 0;   // the band the band layer's backdrop and the banner were built for
    Ref<Rect> bandBackdrop_;
    Ref<Group> adGroup_;
    Ref<Text> adCountdown_;
    Ref<Group> adClose_;
    uint64_t adId_ = 0;
    double lastNowMs_ = 0;
    Ref<Group> webGroup_;
    std::string webUrl_;
    Ref<Group> toastGroup_;
    Ref<Group> alertGroup_;
    std::vector<uint64_t> shownToasts_;  // ids of the toasts on screen now, oldest first
    uint64_t alertId_ = 0;
};

}  // namespace engine
