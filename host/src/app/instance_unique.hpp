#pragma once

#include <functional>
#include <string>

namespace orvel::app {

// One running instance per vault folder, through an abstract Unix socket named after the folder:
// nothing is created on disk. The first instance listens; a later launch asks it to come forward.
// Both ends check that the other is the same user: a name held by another user never stops a
// launch (it runs unguarded and says so on standard error), and another user cannot knock.
class InstanceUnique {
 public:
  explicit InstanceUnique(const std::string& cleDossier);
  ~InstanceUnique();
  InstanceUnique(const InstanceUnique&) = delete;
  InstanceUnique& operator=(const InstanceUnique&) = delete;
  // False when another instance of this user runs for the same folder (it has been asked to
  // come forward).
  bool premiere() const { return premiere_; }
  // Calls `presenter` on the main loop each time a later launch of the same user knocks.
  void ecouter(std::function<void()> presenter);

 private:
  bool premiere_ = true;
  int socket_ = -1;
  unsigned source_ = 0;
  std::function<void()> presenter_;
};

}  // namespace orvel::app
