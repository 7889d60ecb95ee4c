// qvhost's support path: the drawing's folder, then every folder of the QV_SUPPORT_PATH
// environment variable (separated by ":"), then each --support folder in the order given.
#pragma once

#include <string>
#include <vector>

// Sets the host's support path for a drawing in drawingFolder; relative folders are taken from
// the current folder.
void setSupportPath(const std::string& drawingFolder,
                    const std::vector<std::string>& supportOptions);
// The drawing moved to another folder (saved under a new name): its folder leads the path.
void moveSupportDrawingFolder(const std::string& drawingFolder);
