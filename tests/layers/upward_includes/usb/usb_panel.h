#pragma once
#include <QWidget>

#include "ports/port_interface.h"
