// window_event.h: what the host tells the application about its windows. Listeners run on the
// main thread, one event at a time; a close request goes ahead unless a listener prevents it.
#pragma once

namespace morvane::framework {

class WindowEvent {
 public:
  enum class Kind { kCloseRequested, kFocused, kUnfocused, kResized, kMoved, kDestroyed };

  explicit WindowEvent(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // Only meaningful for kCloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  Kind kind_;
  bool close_prevented_ = false;
};

}  // namespace morvane::framework
