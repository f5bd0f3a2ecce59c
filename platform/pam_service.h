// Which PAM service checks the saver password.
//
// Always "websaver", installed with the program into /etc/pam.d. Only a
// program built for tests (CMake option WEBSAVER_TEST_HOOKS, which is never
// installed) takes instead the service named by $WEBSAVER_PAM_SERVICE, so
// tests can bring services of their own; there too a value that is not a
// plain name (letters, digits, '.', '_' and '-', not starting with '.') is
// ignored. The installed program never reads that variable.
#pragma once

#include <string>

namespace websaver {

// Thread: any; reads the environment in builds for tests.
std::string PamServiceName();

}  // namespace websaver
