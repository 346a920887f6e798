-- Called once the engine is up; later subsystems add their own set-up here.
function OnStartUp()
end
