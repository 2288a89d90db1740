// The ad kinds by the names the networks use on the wire.
#include "engine/platform/AdNetwork.h"

namespace engine {

const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::RewardedVideo:
            return "rewardedVideo";
    }
    return "";
}

}  // namespace engine
