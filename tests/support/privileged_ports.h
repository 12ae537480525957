#pragma once

namespace testsupport {

// Whether this process may listen on TCP port `port`. A port from 1024 on is anyone's; one below
// it is root's, or anyone's where the system lets every user bind it. Anyone else moves this
// process into a user and network namespace of its own, with a loopback link of its own, where
// it is root: the programs it starts afterwards share that namespace, so they reach its
// listeners on 127.0.0.0/8 as before. False where the system refuses such namespaces. Call it
// before the process starts any thread.
bool mayListenOnPort(int port);

} // namespace testsupport
