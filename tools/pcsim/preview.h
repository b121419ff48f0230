// `pcsim preview SOURCE OUT.png`: what a PCL printer would put on paper.
#ifndef TOOLS_PCSIM_PREVIEW_H_
#define TOOLS_PCSIM_PREVIEW_H_

// Runs the command with its own arguments (argv[0] is "preview"); answers
// the process exit code: 0 success, 1 failure, 2 usage error.
int preview_command(int argc, char** argv);

#endif  // TOOLS_PCSIM_PREVIEW_H_
