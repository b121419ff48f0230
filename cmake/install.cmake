# cmake --install build --prefix P: the programs, with pcsim-pixels (and
# pcsim-monitor, where it is built) beside pcsim, which starts them, in
# P/bin, their manual pages, pcsim's completion for bash and zsh, and the
# DOS programs (where they are built, see entries/dos) and the sample
# pictures (in samples/) in P/share/pcgraphics.
install(TARGETS viewpict grafdump pcsim pcsim-pixels
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pcsim-monitor)
  install(TARGETS pcsim-monitor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES man/viewpict.1 man/grafdump.1 man/pcsim.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/pcsim.bash RENAME pcsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completion/_pcsim DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES samples/SUNSET.PCX samples/SUNSET19.PCX
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pcgraphics/samples)
