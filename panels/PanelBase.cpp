#include "panels/PanelBase.h"
