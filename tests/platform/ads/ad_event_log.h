/*
 * Turns ad events into text lines such as "interstitial load-failed inter-1 7": kind, event, unit
 * and, for failures, the code. The constructor installs a handler for each event, the handlers
 * append to one shared list in order of delivery, and tests read that list or take it and leave it
 * empty. The handlers keep a pointer to the log, so it must stay at the same address and alive for
 * as long as events can still be delivered.
 */
#pragma once
// AdEventLog: subscribes to every event of a MediationService and writes each delivery as one
// line, so that tests compare whole event sequences.
#include <string>
#include <vector>

#include "platform/ads/mediation_service.h"

namespace pb::ads_test {

class AdEventLog {
 public:
  explicit AdEventLog(MediationService& service) {
    service.SetOnInitialized([this](const SdkConfiguration&) { lines_.push_back("initialized"); });
    Subscribe(service, "interstitial", &MediationService::SetOnInterstitialLoaded,
              &MediationService::SetOnInterstitialLoadFailed, &MediationService::SetOnInterstitialDisplayed,
              &MediationService::SetOnInterstitialDisplayFailed, &MediationService::SetOnInterstitialClicked,
              &MediationService::SetOnInterstitialHidden);
    Subscribe(service, "rewarded", &MediationService::SetOnRewardedLoaded,
              &MediationService::SetOnRewardedLoadFailed, &MediationService::SetOnRewardedDisplayed,
              &MediationService::SetOnRewardedDisplayFailed, &MediationService::SetOnRewardedClicked,
              &MediationService::SetOnRewardedHidden);
    // Handled outside Subscribe because interstitials have no reward event and this handler takes
    // an AdReward.
    service.SetOnRewardedReceivedReward([this](const std::string& unit, const AdReward& reward) {
      lines_.push_back("rewarded reward " + unit + " " + reward.label + " " + std::to_string(reward.amount));
    });
  }

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines so far, leaving the log empty.
  std::vector<std::string> Take() {
    // Swapping with an empty vector hands over the lines without copying them and leaves the log
    // ready for the next step.
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
  }

 private:
  using SetUnit = void (MediationService::*)(AdUnitHandler);
  using SetError = void (MediationService::*)(AdErrorHandler);

  // Pointers to the setters let both ad kinds share one body. Four of the parameters have the same
  // type, so two passed in the wrong order would compile and label the events wrongly.
  void Subscribe(MediationService& service, const std::string& kind, SetUnit loaded, SetError load_failed,
                 SetUnit displayed, SetError display_failed, SetUnit clicked, SetUnit hidden) {
    // The handlers run long after Subscribe has returned, so kind and what are captured by value;
    // references would dangle.
    auto unit_line = [this, kind](const std::string& what) {
      return
          [this, kind, what](const std::string& unit) { lines_.push_back(kind + " " + what + " " + unit); };
    };
    auto error_line = [this, kind](const std::string& what) {
      return [this, kind, what](const std::string& unit, int code) {
        lines_.push_back(kind + " " + what + " " + unit + " " + std::to_string(code));
      };
    };
    (service.*loaded)(unit_line("loaded"));
    (service.*load_failed)(error_line("load-failed"));
    (service.*displayed)(unit_line("displayed"));
    (service.*display_failed)(error_line("display-failed"));
    (service.*clicked)(unit_line("clicked"));
    (service.*hidden)(unit_line("hidden"));
  }

  std::vector<std::string> lines_;
};

}  // namespace pb::ads_test
