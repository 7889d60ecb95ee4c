// qvhost's plots: a saved drawing, or the drawing at the end of the scripts, to an SVG picture.
#pragma once

#include <string>

// qvhost plot DRAWING PICTURE.svg (argv[0] is "plot"). 0 on success, 1 when the drawing cannot
// be read or the picture written, 2 for a wrong call.
int runPlot(int argc, char** argv);

// Plots the working drawing (qvhost --plot, after the scripts); false, with the reason on
// standard error, when the picture cannot be written.
bool plotWorkingDrawing(const std::string& picture);
