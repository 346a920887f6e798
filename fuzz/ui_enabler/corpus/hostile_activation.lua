UIList = {
  { Panel = 'Game', Widget = 'Build', MinLevel = 1e12, DoEnable = true, ID = -1e12, OnActivate = "os.execute('touch /tmp/velandra_fuzz_pwned')" },
  { Panel = 'Game', Widget = 'Shop', MinLevel = 1, DoVisible = true, OnActivate = "io.popen('id')" },
}
os.execute('touch /tmp/velandra_fuzz_pwned')
