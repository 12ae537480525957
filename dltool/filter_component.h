#pragma once
#include <memory>
#include <string>

// The maker's filter component: a running object that downloads filter (BRX) files itself.
class FilterControl {
public:
    virtual ~FilterControl() = default;
    virtual void DownloadBRX(const std::string& fileName) = 0;
    virtual void GetDownloadComplete(bool& done) = 0;
};

// The bound component; null until a binding succeeds.
extern std::shared_ptr<FilterControl> FilterComponent;

// The run-time error a failed binding raises: no running object of the class can be got.
inline constexpr int kCannotCreateObject = 429;

// Binds to the running object of the filter component's class. No such component exists on this
// system, so this always raises platform::RuntimeError 429 for the caller's error trap.
std::shared_ptr<FilterControl> GetRunningFilterComponent();
