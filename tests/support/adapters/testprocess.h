#pragma once

// What every test process sets before its application object exists: the offscreen platform and a
// UTF-8 locale, unless the caller chose others.
void prepareTestProcess();
