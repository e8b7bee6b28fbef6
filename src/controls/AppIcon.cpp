#include "controls/AppIcon.h"

QIcon AppIcon() { return QIcon(QStringLiteral(":/sonvale/sonvale.svg")); }
