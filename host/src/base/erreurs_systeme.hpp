#pragma once

#include <string>
#include <system_error>

namespace orvel {

// What a failed system call means, in the French the teacher reads. The C library's own texts
// follow the process locale (English under C), so they never reach a message.
std::string descriptionSysteme(int numero);
std::string descriptionSysteme(const std::error_code& code);

}  // namespace orvel
