#include "signing/webinterparam.h"

RWebInterParam rWebInterParam;

void InitWebInterParam() {}
