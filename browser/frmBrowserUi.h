#pragma once
// The browser window's generated form, for the code and tests that reach its controls.
#include "ui_frmBrowser.h"
