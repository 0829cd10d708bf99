#pragma once

class QCommandLineParser;

// kelvo-make --check-order and --fix-order: the package order check on the command
// line, for the game --game/--settings name as a compile does.
void addOrderOptions(QCommandLineParser &parser);

// Runs the check or the fix when the parsed command line asks for one and returns the
// exit status: 0 no error (or the order fixed), 1 errors (or no fix possible), 2 it
// could not run. Returns -1 when the command line asks for neither.
int runOrderCommand(const QCommandLineParser &parser);
