#pragma once

#include "sqlitepp/binders.h"
#include "sqlitepp/exception.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"
#include "sqlitepp/transaction.h"
