// qvhost's graphics verb: plotting a saved drawing to an SVG picture.
#pragma once

// qvhost plot DRAWING PICTURE.svg (argv[0] is "plot"). 0 on success, 1 when the drawing cannot
// be read or the picture written, 2 for a wrong call.
int runPlot(int argc, char** argv);
