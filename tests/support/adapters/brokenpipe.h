#pragma once

// A peer that writes to a connection its client has closed gets EPIPE instead of the signal, which
// would end (or, under the test library's handler, stall) the whole test process. Called by every
// in-process peer before it serves.
void ignoreBrokenPipes();
