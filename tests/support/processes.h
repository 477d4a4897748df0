// The processes a test has started, directly or not: WebKit's web and network processes and
// the sandbox around them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// Every live descendant of this process whose command line contains name.
std::vector<pid_t> DescendantsNamed(const std::string& name);

}  // namespace testing_support
