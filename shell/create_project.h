// qvhost's create-project verb.
#pragma once

// qvhost create-project FOLDER [NAME]: creates a new, empty project database in FOLDER, named
// "qv_elec" + NAME + ".qv" (NAME "Project" when left out), which the module then finds as the
// folder's project. argv[0] is the verb. Returns the exit status: 0 done, 1 failed, 2 misuse.
int runCreateProject(int argc, char** argv);
