#pragma once
// Tests against the in-process virtual controller with its clock stopped: replies come at once
// and the machine moves only when a test advances the clock, so that what a test sees does not
// depend on how loaded the machine running it is.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controller/ControllerLink.h"

namespace kvn::test {

// Connects `link` to a virtual controller of its own whose clock stands still.
inline bool ConnectStoppedVirtual(ControllerLink& link, int timeoutMs) {
    LinkSettings s;
    s.timeoutMs = timeoutMs;
    s.simSpeed = 0;
    link.Configure(s);
    link.Connect();
    return link.IsConnected();
}

// The Qt application object a link's transports need (they are QObjects), unless the binary
// has one already. Never destroyed: tearing Qt down among the static destructors crashes.
inline void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "kvn_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class VirtualLinkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureCoreApp(); }
};

} // namespace kvn::test
