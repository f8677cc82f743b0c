#pragma once
// Light coach links for the load run: each one says hello, readies up, asks for the next point,
// sends its heartbeats and counts the frames it receives, decoding only one message in twenty.
int run_load(int argc, char** argv);
