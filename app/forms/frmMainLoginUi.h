#pragma once
// The generated form class Ui::frmMainLogin. Code in other folders may include this header
// rather than ui_frmMainLogin.h: their own uic pass then has no .ui file to look for.
#include "ui_frmMainLogin.h"
