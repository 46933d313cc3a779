#pragma once

#include <QString>

// A whole-file writer of ours that goes away mid-write (a kill, a crash, a power cut): the
// test program starts itself again as a child that opens a WholeFile at a path, writes part
// of it and waits, and the parent kills it there. What the child leaves is exactly what such
// a writer leaves: its hidden temporary file beside the target, held by nobody.
namespace killedwriter {

// The child's side: called first in the test's initTestCase. In a child started by leave()
// it writes and waits to be killed, never returning; elsewhere it returns at once.
void serveIfAsked();

// Starts the child writing path (the target stays missing), kills it once it has written
// and returns the name of the hidden file it left in path's folder; empty when that did
// not happen.
QString leave(const QString& path);

} // namespace killedwriter
