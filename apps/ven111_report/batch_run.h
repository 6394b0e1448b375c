#pragma once

struct BatchArguments;

// Connects, checks the company and the agent as the window does, runs the
// report and writes the requested files, printing each step. Throws on any
// failure (ven111::InvalidFilter, db::Error, report::Error, std::runtime_error).
void runBatch(const BatchArguments &arguments);
